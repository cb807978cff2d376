// c_read_grp: a GRP file (formats/grp.h) into the character vector of its
// genes, in file order.

#include "../formats/grp.h"
#include "boundary.h"
#include "r_shapes.h"
#include "reader.h"
#include "routines.h"

namespace norvelio {
namespace {

// The genes of each batch go into R together and wait until the end of
// the file.  take() runs where InputLines hands a batch to R (inside
// rcall()); start and finish enter R themselves.
class GeneVectorSink : public SinkResult {
 public:
  void start() {
    rcall([&] { genes_.start(); });
  }
  void take(const TextSpan *genes, size_t n) {
    for (size_t i = 0; i < n; i++) genes_.push(genes[i]);
  }
  void finish() {
    value = rcall([&] { return genes_.vector(); });
  }

 private:
  KeptTexts genes_;
};

}  // namespace
}  // namespace norvelio

extern "C" SEXP c_read_grp(SEXP file) {
  using namespace norvelio;
  return readRoutine<GeneVectorSink>(file, "GRP",
                                     [](InputLines &lines, GeneVectorSink &sink) { grp::read(lines, sink); });
}

// c_read_gmx: a GMX file (formats/gmx.h) into its gene sets, as columns: a
// list of the sets' names, their descriptions (character vectors) and
// their genes (a list of character vectors, one per set).

#include <string>
#include <vector>

#include "../formats/gmx.h"
#include "boundary.h"
#include "r_shapes.h"
#include "reader.h"
#include "routines.h"

namespace norvelio {
namespace {

// Genes arrive row by row across the sets: each is made into R a batch at
// a time, kept with its column until the whole file is read, and then
// dealt to its set.  take() runs where InputLines hands a batch to R
// (inside rcall()); start and finish enter R themselves.
class GeneSetColumnsSink : public SinkResult {
 public:
  void start() {
    rcall([&] { genes_.start(); });
  }
  void take(const TextSpan *genes, const int *columns, size_t n) {
    for (size_t i = 0; i < n; i++) genes_.push(genes[i]);
    columnOf_.insert(columnOf_.end(), columns, columns + n);
  }
  void finish(const std::vector<std::string> &names, const std::vector<std::string> &descriptions) {
    const size_t sets = names.size();
    std::vector<R_xlen_t> sizes(sets, 0), filled(sets, 0);
    for (int c : columnOf_) sizes[static_cast<size_t>(c)]++;
    value = rcall([&] {
      SEXP result = Rf_protect(Rf_allocVector(VECSXP, 3));
      SET_VECTOR_ELT(result, 0, stringVector(names));
      SET_VECTOR_ELT(result, 1, stringVector(descriptions));
      SEXP geneLists = Rf_allocVector(VECSXP, static_cast<R_xlen_t>(sets));
      SET_VECTOR_ELT(result, 2, geneLists);
      for (size_t c = 0; c < sets; c++)
        SET_VECTOR_ELT(geneLists, static_cast<R_xlen_t>(c), Rf_allocVector(STRSXP, sizes[c]));
      for (size_t i = 0; i < columnOf_.size(); i++) {
        size_t c = static_cast<size_t>(columnOf_[i]);
        SET_STRING_ELT(VECTOR_ELT(geneLists, static_cast<R_xlen_t>(c)), filled[c]++,
                       genes_.at(static_cast<R_xlen_t>(i)));
      }
      Rf_setAttrib(result, R_NamesSymbol, namesOf({"name", "description", "genes"}));
      Rf_unprotect(1);
      return result;
    });
  }
 private:
  KeptTexts genes_;
  std::vector<int> columnOf_;  // of every gene read so far
};

}  // namespace
}  // namespace norvelio

extern "C" SEXP c_read_gmx(SEXP file) {
  using namespace norvelio;
  return readRoutine<GeneSetColumnsSink>(
      file, "GMX", [](InputLines &lines, GeneSetColumnsSink &sink) { gmx::read(lines, sink); });
}

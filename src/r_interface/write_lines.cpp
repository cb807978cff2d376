// The writers made in R (GRP, GMX, CLS and RNK):
//
// c_text_faults(format, field, texts): what keeps each text from reading
// back as itself in that field of the format, by the format's own rule
// (formats/<format>.h): NA where nothing does, else "missing" (NA),
// "empty", "separator", "comment", "spaces" or "mark".  The field "start"
// is the first text of a file, whatever its field: "mark" when it begins
// with a byte-order mark (formats/rules.h).  The R side words the
// refusal.
//
// c_write_lines(lines, file, kind): a character vector written through the
// writers' sink, each element a line ended by a newline, the bytes as R
// holds them.  The callers have made the lines and checked that none holds
// a line end; kind names the format in the sink's messages.

#include <cstring>

#include "../formats/cls.h"
#include "../formats/gmx.h"
#include "../formats/grp.h"
#include "../formats/rnk.h"
#include "arguments.h"
#include "boundary.h"
#include "holders.h"
#include "output.h"
#include "routines.h"

extern "C" SEXP c_write_lines(SEXP lines, SEXP file, SEXP kind) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    TextCopy fileName(copyAsChar(file));
    TextCopy kindName(copyAsChar(kind));
    const R_xlen_t n = Rf_xlength(lines);
    LetRInterruptWrites interrupts;
    Sink out(fileName.get(), kindName.get());
    for (R_xlen_t i = 0; i < n; i++) {
      SEXP line = STRING_ELT(lines, i);
      out.put(R_CHAR(line), static_cast<size_t>(LENGTH(line)));
      out.put('\n');
    }
    out.commit();
    return R_NilValue;
  });
}

namespace norvelio {
namespace {

using FaultRule = TextFault (*)(const char *, size_t);

// The rule of a format's field, or null.
FaultRule faultRule(const char *format, const char *field) {
  static const struct {
    const char *format, *field;
    FaultRule rule;
  } kRules[] = {{"RNK", "gene", rnkNameFault},        {"GRP", "gene", grpGeneFault},
                {"GMX", "name", gmxNameFault},        {"GMX", "description", gmxDescriptionFault},
                {"GMX", "gene", gmxGeneFault},        {"CLS", "class", clsClassFault},
                {"CLS", "profile", clsProfileFault},  {"RNK", "start", fileStartFault},
                {"GRP", "start", fileStartFault},     {"GMX", "start", fileStartFault}};
  for (const auto &r : kRules)
    if (strcmp(r.format, format) == 0 && strcmp(r.field, field) == 0) return r.rule;
  return nullptr;
}

const char *faultName(TextFault fault) {
  switch (fault) {
    case TextFault::kNone: break;
    case TextFault::kEmpty: return "empty";
    case TextFault::kSeparator: return "separator";
    case TextFault::kComment: return "comment";
    case TextFault::kSpaces: return "spaces";
    case TextFault::kByteOrderMark: return "mark";
  }
  return nullptr;
}

}  // namespace
}  // namespace norvelio

extern "C" SEXP c_text_faults(SEXP format, SEXP field, SEXP texts) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    TextCopy formatName(copyAsChar(format));
    TextCopy fieldName(copyAsChar(field));
    FaultRule rule = faultRule(formatName.get(), fieldName.get());
    if (rule == nullptr) fail("no rule for the %s field '%s'", formatName.get(), fieldName.get());
    if (TYPEOF(texts) != STRSXP) fail("the texts to check must be a character vector");
    return rcall([&] {
      R_xlen_t n = XLENGTH(texts);
      SEXP out = Rf_protect(Rf_allocVector(STRSXP, n));
      for (R_xlen_t i = 0; i < n; i++) {
        SEXP s = STRING_ELT(texts, i);
        const char *fault = s == NA_STRING ? "missing" : faultName(rule(R_CHAR(s), static_cast<size_t>(LENGTH(s))));
        SET_STRING_ELT(out, i, fault == nullptr ? NA_STRING : Rf_mkChar(fault));
      }
      Rf_unprotect(1);
      return out;
    });
  });
}

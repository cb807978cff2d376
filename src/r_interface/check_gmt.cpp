// c_gmt_check: what write_gmt() finds wrong with a gene-set list before
// anything is written, in words for the R user; NULL when nothing is.

#include <cstdio>
#include <cstring>
#include <cstdint>
#include <string>
#include <vector>

#include "../formats/gmt.h"
#include "boundary.h"
#include "gmt_check.h"
#include "routines.h"

namespace norvelio {
namespace {

const char *kindOf(SEXP x) { return Rf_isFactor(x) ? "factor" : Rf_type2char(TYPEOF(x)); }

gmt::Field fieldOf(SEXP text) { return {R_CHAR(text), static_cast<size_t>(LENGTH(text))}; }

// The genes already found free of TABs and newlines, by their CHARSXP: a
// gene list repeats the same genes over and over, and R keeps one CHARSXP
// per text, so most genes are checked by their address alone, without
// reading their text from all over R's heap.
class CheckedTexts {
 public:
  bool contains(SEXP x) const {
    if (used_ == 0) return false;
    for (size_t i = slotOf(x);; i = (i + 1) & mask_) {
      if (slots_[i] == x) return true;
      if (slots_[i] == nullptr) return false;
    }
  }
  void insert(SEXP x) {
    if (2 * (used_ + 1) > slots_.size()) grow();
    size_t i = slotOf(x);
    while (slots_[i] != nullptr) i = (i + 1) & mask_;
    slots_[i] = x;
    used_++;
  }

 private:
  // The product's top bits, where every bit of the address counts: at most
  // half the slots are used, so a probe rarely goes past its first slot.
  size_t slotOf(SEXP x) const {
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(x) * 0x9e3779b97f4a7c15ULL) >> shift_);
  }
  void grow() {
    std::vector<SEXP> old;
    old.swap(slots_);
    size_t size = old.empty() ? 4096 : 2 * old.size();
    slots_.assign(size, nullptr);
    mask_ = size - 1;
    shift_ = 64 - __builtin_ctzll(size);
    used_ = 0;
    for (SEXP x : old)
      if (x != nullptr) insert(x);
  }
  std::vector<SEXP> slots_;
  size_t used_ = 0;
  size_t mask_ = 0;
  int shift_ = 64;
};

}  // namespace

// "set 3 ('NAME')", the name shortened; "set 3" when it has none.
std::string setLabel(R_xlen_t i, SEXP set) {
  std::string label = "set " + std::to_string(static_cast<long long>(i + 1));
  if (TYPEOF(set) != VECSXP || XLENGTH(set) < 1) return label;
  SEXP name = VECTOR_ELT(set, 0);
  if (TYPEOF(name) != STRSXP || XLENGTH(name) != 1 || STRING_ELT(name, 0) == NA_STRING) return label;
  std::string text = R_CHAR(STRING_ELT(name, 0));
  if (text.empty()) return label;
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  for (char &c : text)
    if (gmt::breaksField(c)) c = ' ';
  return label + " ('" + text + "')";
}

std::string gmtFieldProblem(R_xlen_t i, SEXP set, const char *field, gmt::Fault fault) {
  return setLabel(i, set) + ": its " + field + " " + gmt::faultText(fault);
}

std::string gmtGeneProblem(R_xlen_t i, SEXP set, R_xlen_t gene, gmt::Fault fault) {
  return "gene " + std::to_string(static_cast<long long>(gene + 1)) + " of " + setLabel(i, set) +
         " " + gmt::faultText(fault);
}

namespace {

// The problem of set i, or an empty text.
std::string problemOf(R_xlen_t i, SEXP set, CheckedTexts *checked) {
  if (TYPEOF(set) != VECSXP || XLENGTH(set) < 3) {
    char found[96];
    snprintf(found, sizeof found, "a %s of length %lld", kindOf(set),
             static_cast<long long>(Rf_xlength(set)));
    return setLabel(i, set) + " must be a list of name, description and genes; found " + found;
  }
  const char *fields[2] = {"name", "description"};
  for (int f = 0; f < 2; f++) {
    SEXP x = VECTOR_ELT(set, f);
    if (!Rf_isVectorAtomic(x) || XLENGTH(x) != 1) {
      char found[96];
      snprintf(found, sizeof found, "a %s of length %lld", kindOf(x), static_cast<long long>(Rf_xlength(x)));
      return setLabel(i, set) + ": its " + fields[f] + " must be a single string; found " + found;
    }
    // Other values are written as R prints them, never empty nor with a
    // TAB or line end.
    if (TYPEOF(x) != STRSXP || STRING_ELT(x, 0) == NA_STRING) continue;
    gmt::Field text = fieldOf(STRING_ELT(x, 0));
    gmt::Fault fault = f == 0 ? gmt::nameFault(text, i == 0) : gmt::descriptionFault(text);
    if (fault != gmt::Fault::kNone) return gmtFieldProblem(i, set, fields[f], fault);
  }
  SEXP genes = VECTOR_ELT(set, 2);
  R_xlen_t n = Rf_xlength(genes);
  if (n > 0 && TYPEOF(genes) != STRSXP)
    return setLabel(i, set) + ": its genes must be a character vector; found a " + kindOf(genes);
  const SEXP *geneAt = n > 0 ? STRING_PTR_RO(genes) : nullptr;
  for (R_xlen_t j = 0; j < n; j++) {
    SEXP gene = geneAt[j];
    if (checked->contains(gene)) continue;
    if (gene != NA_STRING) {
      gmt::Fault fault = gmt::geneFault(fieldOf(gene));
      if (fault != gmt::Fault::kNone) return gmtGeneProblem(i, set, j, fault);
    }
    checked->insert(gene);
  }
  return std::string();
}

}  // namespace
}  // namespace norvelio

extern "C" SEXP c_gmt_check(SEXP gmt) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    std::string problem;
    CheckedTexts checked;
    if (gmt != R_NilValue) {
      if (TYPEOF(gmt) != VECSXP) fail("'gmt' must be a list of gene sets");
      R_xlen_t n = XLENGTH(gmt);
      for (R_xlen_t i = 0; i < n && problem.empty(); i++) problem = problemOf(i, VECTOR_ELT(gmt, i), &checked);
    }
    if (problem.empty()) return R_NilValue;
    return rcall([&] { return Rf_mkString(problem.c_str()); });
  });
}

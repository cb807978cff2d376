// The words for a set that a GMT file cannot hold as it is, the same from
// write_gmt()'s check of the whole list and from the writing routine.
#ifndef NORVELIO_R_GMT_CHECK_H
#define NORVELIO_R_GMT_CHECK_H

#include <cpp11/R.hpp>

#include <string>

#include "../formats/gmt.h"

namespace norvelio {

// "set 3 ('NAME')", the name shortened; "set 3" when it has none.  Reads
// set without allocating in R.
std::string setLabel(R_xlen_t i, SEXP set);

// "set 3 ('NAME'): its description contains a TAB"; field is "name" or
// "description".
std::string gmtFieldProblem(R_xlen_t i, SEXP set, const char *field, gmt::Fault fault);

// "gene 2 of set 3 ('NAME') is empty"; gene counts from 0.
std::string gmtGeneProblem(R_xlen_t i, SEXP set, R_xlen_t gene, gmt::Fault fault);

}  // namespace norvelio

#endif

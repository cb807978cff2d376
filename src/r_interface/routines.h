// The .Call routines of the module.
#ifndef NORVELIO_R_ROUTINES_H
#define NORVELIO_R_ROUTINES_H

#include <cpp11/R.hpp>

#define NORVELIO_ROUTINE extern "C" __attribute__((visibility("default")))

NORVELIO_ROUTINE SEXP c_read_gct(SEXP filename, SEXP pchr, SEXP keepDesc);
NORVELIO_ROUTINE SEXP c_read_gmt(SEXP file);
NORVELIO_ROUTINE SEXP c_write_gmt(SEXP list, SEXP file);
NORVELIO_ROUTINE SEXP c_read_chip(SEXP file);
NORVELIO_ROUTINE SEXP c_read_varnex_exprs(SEXP file);
NORVELIO_ROUTINE SEXP c_write_gct(SEXP x, SEXP file, SEXP version, SEXP desc, SEXP rdesc,
                                  SEXP cdesc);

// Internal routines behind the R functions.
NORVELIO_ROUTINE SEXP c_gct_read(SEXP filename, SEXP pchr, SEXP keepDesc, SEXP rows, SEXP cols,
                                 SEXP meta, SEXP chunkRows, SEXP callback, SEXP info);
NORVELIO_ROUTINE SEXP c_gmt_check(SEXP gmt);
NORVELIO_ROUTINE SEXP c_meta_column(SEXP v);
NORVELIO_ROUTINE SEXP c_console_quiet(SEXP on);

#endif

// The .Call routines of the module: their declarations, and the table
// src/init.cpp registers, NORVELIO_CALL_ROUTINES(X) calling
// X(name, number of arguments) for each routine, the published ones first.
// Written by tools/routines.R from the routines' definitions; do not edit.
#ifndef NORVELIO_R_ROUTINES_H
#define NORVELIO_R_ROUTINES_H

#include <cpp11/R.hpp>

#define NORVELIO_ROUTINE extern "C" __attribute__((visibility("default")))

NORVELIO_ROUTINE SEXP c_read_gct(SEXP filename, SEXP pchr, SEXP keepDesc);
NORVELIO_ROUTINE SEXP c_read_gmt(SEXP file);
NORVELIO_ROUTINE SEXP c_write_gmt(SEXP list, SEXP file);
NORVELIO_ROUTINE SEXP c_read_chip(SEXP file);
NORVELIO_ROUTINE SEXP c_read_varnex_exprs(SEXP file);
NORVELIO_ROUTINE SEXP c_check_interrupt();
NORVELIO_ROUTINE SEXP c_collapse_probes(SEXP x, SEXP grouping, SEXP mode);
NORVELIO_ROUTINE SEXP c_compression_of(SEXP bytes);
NORVELIO_ROUTINE SEXP c_console_quiet(SEXP on);
NORVELIO_ROUTINE SEXP c_format_doubles(SEXP x);
NORVELIO_ROUTINE SEXP c_gct_read(SEXP request);
NORVELIO_ROUTINE SEXP c_gene_set_repeats(SEXP x);
NORVELIO_ROUTINE SEXP c_gene_sets_build(SEXP names, SEXP descriptions, SEXP genes, SEXP files);
NORVELIO_ROUTINE SEXP c_gmt_check(SEXP gmt);
NORVELIO_ROUTINE SEXP c_keep_owner(SEXP from, SEXP to);
NORVELIO_ROUTINE SEXP c_meta_column(SEXP v);
NORVELIO_ROUTINE SEXP c_meta_typed(SEXP v, SEXP type);
NORVELIO_ROUTINE SEXP c_probe_groups(SEXP probes, SEXP chip, SEXP columns, SEXP multi);
NORVELIO_ROUTINE SEXP c_read_cls(SEXP file);
NORVELIO_ROUTINE SEXP c_read_gmt_columns(SEXP file, SEXP longShape);
NORVELIO_ROUTINE SEXP c_read_gmx(SEXP file);
NORVELIO_ROUTINE SEXP c_read_grp(SEXP file);
NORVELIO_ROUTINE SEXP c_read_rnk(SEXP file, SEXP header, SEXP duplicates);
NORVELIO_ROUTINE SEXP c_regular_file(SEXP path);
NORVELIO_ROUTINE SEXP c_text_faults(SEXP format, SEXP field, SEXP texts);
NORVELIO_ROUTINE SEXP c_url_reads();
NORVELIO_ROUTINE SEXP c_write_gct(SEXP x, SEXP file, SEXP version, SEXP desc, SEXP rdesc,
                                  SEXP cdesc);
NORVELIO_ROUTINE SEXP c_write_lines(SEXP lines, SEXP file, SEXP kind);
NORVELIO_ROUTINE SEXP c_write_probe(SEXP dir, SEXP bytes);
NORVELIO_ROUTINE SEXP c_write_target(SEXP path);

#define NORVELIO_CALL_ROUTINES(X) \
  X(c_read_gct, 3) \
  X(c_read_gmt, 1) \
  X(c_write_gmt, 2) \
  X(c_read_chip, 1) \
  X(c_read_varnex_exprs, 1) \
  X(c_check_interrupt, 0) \
  X(c_collapse_probes, 3) \
  X(c_compression_of, 1) \
  X(c_console_quiet, 1) \
  X(c_format_doubles, 1) \
  X(c_gct_read, 1) \
  X(c_gene_set_repeats, 1) \
  X(c_gene_sets_build, 4) \
  X(c_gmt_check, 1) \
  X(c_keep_owner, 2) \
  X(c_meta_column, 1) \
  X(c_meta_typed, 2) \
  X(c_probe_groups, 4) \
  X(c_read_cls, 1) \
  X(c_read_gmt_columns, 2) \
  X(c_read_gmx, 1) \
  X(c_read_grp, 1) \
  X(c_read_rnk, 3) \
  X(c_regular_file, 1) \
  X(c_text_faults, 3) \
  X(c_url_reads, 0) \
  X(c_write_gct, 6) \
  X(c_write_lines, 3) \
  X(c_write_probe, 2) \
  X(c_write_target, 1)

#endif

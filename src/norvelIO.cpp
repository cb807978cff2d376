// The norvelIO module is built from the subfolders of src/, listed in
// src/Makevars.in:
//   r_interface/           registration and the .Call routines (the only code
//                          that builds R objects)
//   kernel/containers/     Array and the sorted-array operations
//   kernel/text/           Stringa, formatting, TextArray, tokenizers
//   kernel/io/             LineStream and the raw line reader
//   kernel/diagnostics/    messages and log, warning buffer, allocation
// This file holds no code.

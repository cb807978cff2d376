# The CLS writer; the file's rules, its reader and the shared page are in
# read_cls.R.

#' @rdname read_cls
#' @param x A factor (categorical), or a numeric matrix of profiles by
#'   samples with the profile names as row names (continuous).
#' @param labels For a factor: write the labels as `"names"` (the default)
#'   or as class `"numbers"` counted from 0.
#' @export
write_cls <- function(x, file, labels = c("names", "numbers")) {
  path <- check_output(file)
  labels <- check_choice(labels, c("names", "numbers"))
  if (is.factor(x)) {
    if (anyNA(x)) {
      stop_argument("sample %d has no class: a missing label cannot be written",
                   which(is.na(x))[[1L]])
    }
    classes <- levels(x)
    faults <- text_faults("CLS", "class", classes)
    check_text_field(classes, "class", faults)
    empty <- first_fault(faults, "empty")
    if (!is.na(empty)) stop_argument("class %d cannot be written: its name is empty", empty)
    codes <- as.integer(x)
    lines <- c(sprintf("%d %d 1", length(x), length(classes)),
               paste("#", paste(classes, collapse = " ")),
               paste(if (labels == "names") classes[codes] else codes - 1L, collapse = " "))
  } else if (is.numeric(x) && is.matrix(x)) {
    if (is.null(rownames(x)) && nrow(x) > 0L) {
      stop_argument("'x' has no row names: every profile needs a name (set rownames(x))")
    }
    faults <- text_faults("CLS", "profile", rownames(x))
    check_text_field(rownames(x), "profile", faults)
    bad <- first_fault(faults, c("empty", "spaces"))
    if (!is.na(bad)) {
      stop_argument("profile %d ('%s') cannot be written: its name is empty or has spaces around it",
                   bad, rownames(x)[[bad]])
    }
    values <- matrix(.Call(c_format_doubles, as.double(x)), nrow(x))
    lines <- "#numeric"
    for (p in seq_len(nrow(x))) {
      lines <- c(lines, paste0("#", rownames(x)[[p]]), paste(values[p, ], collapse = " "))
    }
  } else {
    stop_argument("'x' must be a factor (categorical) or a numeric matrix (continuous)")
  }
  write_lines(lines, path, "CLS")
  invisible(file)
}

# Randomized malformed files: valid files of every format with bytes
# flipped, inserted, dropped, lines repeated or cut, and files of random
# lines made of the bytes that matter to the readers.  Every reader must
# return a result of its kind or end in an R error, and leave no counted
# block, Array or open descriptor behind.

valid_texts <- c(
  "A\tda\tg1\tg2\nB\tdb\tg3\n",
  "#1.2\n2\t2\nName\tDescription\ts1\ts2\nG1\td1\t1.5\tNA\nG2\td2\t2.5\t-3e2\n",
  "Probe Set ID\tGene Symbol\tGene Title\np1\tS1\tT1\np2\tS2\tT2\n",
  "feature\tr\tc\tr\tc\tp\tall\tn\nE1\t1\t2\t3\t4\t5\t6\tx\nE2\t1.5\t2\t3\t4\t5\t6\n")

# The bytes and texts that matter to the readers.
pieces <- c(lapply(c("\t", "\t", "\n", "\n", "\r", "\r\n", "#", "#1.2", "NA", "na", "1", "-1",
                     "0", "2147483648", "99999999999", "1e308", "1.5", "x", "gene", " ", "\"",
                     "\\", "Name\tDescription", "Probe Set ID"), charToRaw),
            list(as.raw(0xff), as.raw(c(0xef, 0xbb, 0xbf)), as.raw(c(0xff, 0xfe)), as.raw(0)))

mutate <- function(bytes) {
  for (k in seq_len(sample(1:4, 1))) {
    n <- length(bytes)
    at <- sample.int(max(n, 1), 1)
    bytes <- switch(sample(c("flip", "insert", "drop", "cut", "repeat"), 1),
      flip = { if (n) bytes[at] <- as.raw(sample(0:255, 1)); bytes },
      insert = append(bytes, pieces[[sample.int(length(pieces), 1)]], at),
      drop = if (n > 1) bytes[-at] else bytes,
      cut = bytes[seq_len(at)],
      "repeat" = c(bytes, bytes[seq_len(at)]))
  }
  bytes
}

random_file <- function() {
  if (runif(1) < 0.5) return(mutate(charToRaw(sample(valid_texts, 1))))
  end <- charToRaw(sample(c("\n", "\r\n", "\r"), 1))
  unlist(lapply(seq_len(sample(0:8, 1)), function(i) {
    c(unlist(pieces[sample.int(length(pieces), sample(0:10, 1), replace = TRUE)]), end)
  }))
}

# Random bytes make values that are not numbers, rows short of values, NUL
# bytes, set names met again and genes listed twice in a set: the warnings
# saying so are expected, any other is not.
suppress_expected <- function(expr) {
  expected <- paste("not a number", "fewer values than the", "NUL bytes? dropped",
                    "repeats? the name of a set", "listed again in the same set", sep = "|")
  withCallingHandlers(expr, warning = function(w) {
    if (grepl(expected, conditionMessage(w), useBytes = TRUE)) invokeRestart("muffleWarning")
  })
}

kind_ok <- function(reader, x) {
  switch(reader,
         read_gmt = is.list(x) && all(vapply(x, function(s) is.character(s$genes), TRUE)),
         read_gct = is.matrix(x) && is.double(x),
         read_chip = is.matrix(x) && is.character(x) && ncol(x) == 3,
         read_varnex_exprs = is.data.frame(x))
}

test_that("random malformed files end in a result or an R error, leaving nothing behind", {
  kernel_counters()
  set.seed(20240611)
  readers <- c("read_gmt", "read_gct", "read_chip", "read_varnex_exprs")
  outcomes <- c(result = 0, error = 0)
  expect_balanced({
    for (i in seq_len(300)) {
      bytes <- as.raw(random_file())
      f <- write_bytes(bytes)
      for (reader in readers) {
        capture.output(type = "message",
          got <- tryCatch(list(suppress_expected(get(reader)(f))),
                          error = function(e) conditionMessage(e)))
        if (is.list(got)) {
          expect_true(kind_ok(reader, got[[1]]), label = sprintf("%s on file %d", reader, i))
          outcomes["result"] <- outcomes["result"] + 1
        } else {
          expect_type(got, "character")
          outcomes["error"] <- outcomes["error"] + 1
        }
      }
      if (!any(bytes == as.raw(0))) {
        capture.output(type = "message",
          got <- tryCatch(list(suppress_expected(read_gct(text = rawToChar(bytes)))),
                          error = conditionMessage))
        if (is.list(got)) expect_true(kind_ok("read_gct", got[[1]]))
      }
      unlink(f)
    }
  })
  # Both roads are taken many times.
  expect_gt(outcomes[["result"]], 100)
  expect_gt(outcomes[["error"]], 100)
})

# The R test suite in an R process that has the sanitizer runtime preloaded.
# The runtime stays in this process only: the commands the tests start (the
# compiler that builds the probe library, the shell of a pipe) run without it,
# except the R that installs the linked test package, which loads the
# instrumented module (tests/testthat/helper-linkpkg.R).
Sys.setenv(NORVELIO_SANITIZER_PRELOAD = Sys.getenv("LD_PRELOAD"))
Sys.unsetenv("LD_PRELOAD")
source("tools/run-testthat.R")

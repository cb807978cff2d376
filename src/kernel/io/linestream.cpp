// LineStream: lines from a file, a pipe or a buffer, and the raw line
// reader getLine.
//
// A file or pipe stream reads its input in large blocks through the line
// finder (linefinder.h), which the readers' streams share: ls_nextLine
// copies each line it finds into the stream's line buffer.  A buffer
// stream (ls_createFromBuffer) splits the caller's text with a WordIter.

#include "norvelIO/linestream.h"

#include <R_ext/Print.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "linefinder.h"
#include "norvelIO/format.h"
#include "norvelIO/log.h"
#include "norvelIO/stringa.h"
#include "norvelIO/warnbuf.h"

namespace norvelio {
namespace {

constexpr size_t kDrainChunk = 1000;

// The text bufferLine points to right after ls_bufferSet; never written.
char emptyLine[] = "";

char *nextLineBuffer(LineStream *ls) {
  if (ls == nullptr) die("nextLineBuffer: NULL LineStream");
  if (ls->wordIter == nullptr) return nullptr;
  int length = 0;
  char *token = wordNextG(ls->wordIter, &length);
  if (token == nullptr) {
    wordIterDestroy_func(ls->wordIter);
    ls->wordIter = nullptr;
    return nullptr;
  }
  ls->count++;
  if (length > 0 && token[length - 1] == '\r') token[length - 1] = '\0';
  return token;
}

void drain(FILE *fp) {
  char chunk[kDrainChunk];
  while (fread(chunk, 1, sizeof chunk, fp) > 0) {
  }
}

Array *openFailureMessage = nullptr;

}  // namespace
}  // namespace norvelio

using namespace norvelio;
using namespace norvelio::linefinder;

/* --- Creation and destruction -------------------------------------------- */

LineStream *ls_createFromFile(const char *fileName) {
  if (fileName == nullptr) die("ls_createFromFile: no file name given");
  LineStream *ls = newRecord();
  FILE *fp = strcmp(fileName, "-") == 0 ? stdin : openForReading(fileName);
  if (fp == nullptr) {
    int error = errno;
    freeRecord(ls);
    // One message Stringa serves every failure of the process: created on
    // the first, it stays a live Array from then on.
    if (openFailureMessage == nullptr) openFailureMessage = stringCreate(100);
    stringPrintf(openFailureMessage, "'%s': %s", fileName, strerror(error));
    warnAdd("ls_createFromFile", openFailureMessage->data);
    return nullptr;
  }
  return blockStream(ls, fp, nextLineFile);
}

LineStream *ls_createFromPipe(const char *command) {
  if (command == nullptr) die("ls_createFromPipe: no command given");
  LineStream *ls = newRecord();
  ls->status = -2;
#ifdef _WIN32
  FILE *fp = popen(command, "rb");  // the command's bytes as they are
#else
  FILE *fp = popen(command, "r");
  // Kept from the commands the process starts later.
  if (fp != nullptr) fcntl(fileno(fp), F_SETFD, FD_CLOEXEC);
#endif
  if (fp == nullptr) {
    int error = errno;
    freeRecord(ls);
    warnAdd("ls_createFromPipe", stringPrintBuf("'%s': %s", command, strerror(error)));
    return nullptr;
  }
  return blockStream(ls, fp, nextLinePipe);
}

LineStream *ls_createFromBuffer(char *buffer) {
  if (buffer == nullptr) die("ls_createFromBuffer: NULL buffer");
  size_t length = strlen(buffer);
  if (length > 0 && buffer[length - 1] == '\n') buffer[length - 1] = '\0';
  LineStream *ls = newRecord();
  // Merging mode on an empty text yields no token, field mode one empty
  // token: an empty buffer has no line.
  try {
    ls->wordIter = wordIterCreate(buffer, "\n", length == 0 ? 1 : 0);
  } catch (...) {
    freeRecord(ls);
    throw;
  }
  ls->nextLine = nextLineBuffer;
  return ls;
}

void ls_destroy_func(LineStream *ls) {
  if (ls == nullptr) return;
  // A worker decoding ahead reads the file: it ends before the file is
  // drained or closed.
  releaseBlocks(recordOf(ls));
  if (ls->nextLine == nextLinePipe) {
    if (ls->fp != nullptr) {
      // Reading to the end lets the command finish normally.
      drain(ls->fp);
      closePipe(ls);
    }
  } else if (ls->nextLine == nextLineFile) {
    if (ls->fp != nullptr) {
      if (!isatty(fileno(ls->fp))) drain(ls->fp);
      closeFile(ls);
    }
  } else if (ls->nextLine == nextLineBuffer) {
    if (ls->wordIter != nullptr) {
      wordIterDestroy_func(ls->wordIter);
      ls->wordIter = nullptr;
    }
  }
  releaseLine(ls);
  if (ls->bufferString != nullptr) uArrayDestroy(ls->bufferString);
  freeRecord(ls);
}

/* --- Reading ------------------------------------------------------------- */

char *ls_nextLine(LineStream *ls) {
  if (ls == nullptr) {
    if (warnCount(nullptr, nullptr) > 0) die("%s", warnReport());
    die("ls_nextLine: invalid LineStream");
  }
  if (ls->bufferString == nullptr) return ls->nextLine(ls);
  if (ls->back > 0) {
    ls->back = 0;
    return ls->bufferLine;
  }
  if (ls->bufferLine == nullptr) return nullptr;
  char *line = ls->nextLine(ls);
  if (line == nullptr) {
    ls->bufferLine = nullptr;
    return nullptr;
  }
  stringCpy(ls->bufferString, line);
  ls->bufferLine = ls->bufferString->data;
  return line;
}

int ls_lineCountGet(LineStream *ls) { return ls->count; }

int ls_isEof(LineStream *ls) {
  if (ls->nextLine == nextLineBuffer) return ls->wordIter == nullptr ? 1 : 0;
  if (ls->nextLine == nextLineMemory) return inputOpen(ls) ? 0 : 1;
  return ls->fp == nullptr ? 1 : 0;
}

int ls_skipStatusGet(LineStream *ls) {
  if (ls->nextLine == nextLineBuffer) {
    if (ls->wordIter != nullptr) {
      wordIterDestroy_func(ls->wordIter);
      ls->wordIter = nullptr;
    }
  } else if (ls->nextLine == nextLineFile || ls->nextLine == nextLineMemory) {
    releaseBlocks(recordOf(ls));
    if (ls->fp != nullptr) closeFile(ls);
    releaseLine(ls);
  } else if (ls->nextLine == nextLinePipe) {
    Line line;
    while (takeLine(ls, &line)) ls->count++;
  }
  return ls->status;
}

void ls_cat(LineStream *ls, const char *fileName) {
  char *line;
  if (fileName == nullptr) {
    while (ls_nextLine(ls) != nullptr) {
    }
    return;
  }
  if (strcmp(fileName, "-") == 0) {
    while ((line = ls_nextLine(ls)) != nullptr) {
      Rprintf("%s", line);
      Rprintf("\n");
    }
    return;
  }
#ifdef _WIN32
  FILE *out = fopen(fileName, "wN");  // N: not inherited by commands started
#else
  int fd = open(fileName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  FILE *out = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (out == nullptr && fd >= 0) {
    int error = errno;
    close(fd);
    errno = error;
  }
#endif
  if (out == nullptr) die("%s: in ls_cat(%s)", strerror(errno), fileName);
  try {
    while ((line = ls_nextLine(ls)) != nullptr) {
      fputs(line, out);
      fputc('\n', out);
    }
  } catch (...) {
    // die (exhausted memory) abandons the call: the file is closed first.
    fclose(out);
    throw;
  }
  fclose(out);
}

/* --- Back-buffer mode ---------------------------------------------------- */

void ls_bufferSet(LineStream *ls, int n) {
  if (ls->bufferString != nullptr || ls->count > 0)
    die("ls_bufferSet() more than once or too late");
  if (n != 1) die("ls_bufferSet() sorry, not yet implemented");
  ls->bufferString = stringCreate(80);
  ls->back = 0;
  ls->bufferLine = emptyLine;
}

void ls_back(LineStream *ls, int n) {
  if (ls->bufferString == nullptr) die("ls_back() without preceeding ls_bufferSet()");
  if (ls->back != 0) die("ls_back() twice in a row");
  if (n != 1) die("ls_back: sorry, not yet implemented");
  ls->back = 1;
}

/* --- Raw lines ----------------------------------------------------------- */

#ifdef _WIN32
// Not every C runtime of Windows has an unlocked getc: there each byte
// takes the stream's lock.
static inline int getByte(FILE *fp) { return getc(fp); }
#else
static inline int getByte(FILE *fp) { return getc_unlocked(fp); }
#endif

int getLine(FILE *fp, char **buffer, int *size) {
  if (buffer == nullptr) die("getLine() without buffer");
  if (*buffer == nullptr) fitLineBuffer(buffer, size, 0);
  size_t stored = 0;
  int c;
  while ((c = getByte(fp)) != EOF) {
    fitLineBuffer(buffer, size, stored + 1);
    if (c == '\0') warn("getLine: read a NULL character");
    (*buffer)[stored++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  // A failed read ends the loop as the end of the file does; only the error
  // indicator tells them apart, and a failure is never a short file.
  if (c == EOF && ferror(fp)) die("getLine: read error: %s", strerror(errno));
  (*buffer)[stored] = '\0';
  return static_cast<int>(stored);
}

int stripNlGetLength(char *text) {
  int length = static_cast<int>(strlen(text));
  if (length > 0 && text[length - 1] == '\n') {
    text[length - 1] = '\0';
    return length - 1;
  }
  return length;
}

// LineStream: lines from a file, a pipe or a buffer, and the raw line
// reader beneath the file and pipe sources.

#include "norvelIO/linestream.h"

#include <R_ext/Print.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "norvelIO/alloc.h"
#include "norvelIO/format.h"
#include "norvelIO/log.h"
#include "norvelIO/stringa.h"
#include "norvelIO/warnbuf.h"
#include "diagnostics/allocseam.h"

namespace {

constexpr int kFirstLineSize = 80;
constexpr int kLineGrowth = 1024;
constexpr size_t kDrainChunk = 1000;

// The text bufferLine points to right after ls_bufferSet; never written.
char emptyLine[] = "";

char *nextLineFile(LineStream *ls);
char *nextLinePipe(LineStream *ls);
char *nextLineBuffer(LineStream *ls);

LineStream *newRecord() {
  qlx_allocCnt++;
  LineStream *ls = static_cast<LineStream *>(qlx_mallocs(sizeof(LineStream)));
  ls->fp = nullptr;
  ls->line = nullptr;
  ls->lineSize = 0;
  ls->wordIter = nullptr;
  ls->count = 0;
  ls->status = 0;
  ls->nextLine = nullptr;
  ls->bufferString = nullptr;
  ls->bufferLine = nullptr;
  ls->back = 0;
  return ls;
}

void freeRecord(LineStream *ls) {
  free(ls);
  qlx_allocCnt--;
}

void releaseLine(LineStream *ls) {
  if (ls->line != nullptr) {
    free(ls->line);
    qlx_allocCnt--;
    ls->line = nullptr;
  }
}

// Standard input belongs to the process: a stream lets go of it (clearing
// the end-of-file mark so that it can be read again) but never closes it.
void closeFile(LineStream *ls) {
  if (ls->fp == stdin)
    clearerr(stdin);
  else
    fclose(ls->fp);
  ls->fp = nullptr;
}

void closePipe(LineStream *ls) {
  ls->status = pclose(ls->fp);
  ls->fp = nullptr;
}

// A directory opens for reading but yields no bytes: it would pass for an
// empty file, so it fails to open like a missing one (errno EISDIR).
FILE *openForReading(const char *fileName) {
  FILE *fp = fopen(fileName, "r");
  struct stat st;
  if (fp != nullptr && fstat(fileno(fp), &st) == 0 && S_ISDIR(st.st_mode)) {
    fclose(fp);
    errno = EISDIR;
    return nullptr;
  }
  return fp;
}

void drain(FILE *fp) {
  char chunk[kDrainChunk];
  while (fread(chunk, 1, sizeof chunk, fp) > 0) {
  }
}

// Cuts the line end off a line of n bytes read by getLine.
void cutLineEnd(char *line, int n) {
  if (n >= 2 && line[n - 2] == '\r' && line[n - 1] == '\n')
    line[n - 2] = '\0';
  else if (line[n - 1] == '\n')
    line[n - 1] = '\0';
}

char *nextLineFile(LineStream *ls) {
  if (ls == nullptr) die("nextLineFile: NULL LineStream");
  if (ls->fp == nullptr) return nullptr;
  int n = getLine(ls->fp, &ls->line, &ls->lineSize);
  if (n == 0) {
    closeFile(ls);
    releaseLine(ls);
    return nullptr;
  }
  cutLineEnd(ls->line, n);
  ls->count++;
  return ls->line;
}

char *nextLinePipe(LineStream *ls) {
  if (ls == nullptr) die("nextLinePipe: NULL LineStream");
  if (ls->fp == nullptr) return nullptr;
  int n = getLine(ls->fp, &ls->line, &ls->lineSize);
  if (n == 0) {
    closePipe(ls);
    releaseLine(ls);
    return nullptr;
  }
  cutLineEnd(ls->line, n);
  ls->count++;
  return ls->line;
}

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

}  // namespace

/* --- Creation and destruction -------------------------------------------- */

namespace {
Array *openFailureMessage = nullptr;
}  // namespace

LineStream *ls_createFromFile(const char *fileName) {
  if (fileName == nullptr) die("ls_createFromFile: no file name given");
  LineStream *ls = newRecord();
  if (strcmp(fileName, "-") == 0)
    ls->fp = stdin;
  else
    ls->fp = openForReading(fileName);
  if (ls->fp == nullptr) {
    int error = errno;
    freeRecord(ls);
    // One message Stringa serves every failure of the process: created on
    // the first, it stays a live Array from then on.
    if (openFailureMessage == nullptr) openFailureMessage = stringCreate(100);
    stringPrintf(openFailureMessage, "'%s': %s", fileName, strerror(error));
    warnAdd("ls_createFromFile", openFailureMessage->data);
    return nullptr;
  }
  ls->nextLine = nextLineFile;
  return ls;
}

LineStream *ls_createFromPipe(const char *command) {
  if (command == nullptr) die("ls_createFromPipe: no command given");
  LineStream *ls = newRecord();
  ls->status = -2;
  ls->fp = popen(command, "r");
  if (ls->fp == nullptr) {
    int error = errno;
    freeRecord(ls);
    warnAdd("ls_createFromPipe", stringPrintBuf("'%s': %s", command, strerror(error)));
    return nullptr;
  }
  ls->nextLine = nextLinePipe;
  return ls;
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
  if (ls->nextLine == nextLinePipe) {
    if (ls->fp != nullptr) {
      // Reading to the end lets the command finish normally.
      drain(ls->fp);
      closePipe(ls);
    }
    releaseLine(ls);
  } else if (ls->nextLine == nextLineFile) {
    if (ls->fp != nullptr) {
      if (!isatty(fileno(ls->fp))) drain(ls->fp);
      closeFile(ls);
    }
    releaseLine(ls);
  } else if (ls->nextLine == nextLineBuffer) {
    if (ls->wordIter != nullptr) {
      wordIterDestroy_func(ls->wordIter);
      ls->wordIter = nullptr;
    }
  }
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
  return ls->fp == nullptr ? 1 : 0;
}

int ls_skipStatusGet(LineStream *ls) {
  if (ls->nextLine == nextLineBuffer) {
    if (ls->wordIter != nullptr) {
      wordIterDestroy_func(ls->wordIter);
      ls->wordIter = nullptr;
    }
  } else if (ls->nextLine == nextLineFile) {
    if (ls->fp != nullptr) closeFile(ls);
    releaseLine(ls);
  } else if (ls->nextLine == nextLinePipe) {
    while (ls->fp != nullptr && nextLinePipe(ls) != nullptr) {
    }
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
  FILE *out = fopen(fileName, "w");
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

int getLine(FILE *fp, char **buffer, int *size) {
  if (buffer == nullptr) die("getLine() without buffer");
  if (*buffer == nullptr) {
    qlx_allocCnt++;
    *buffer = static_cast<char *>(qlx_mallocs(kFirstLineSize));
    *size = kFirstLineSize;
  }
  char *line = *buffer;
  int stored = 0;
  int c;
  while ((c = getc_unlocked(fp)) != EOF) {
    if (stored >= *size - 2) {
      if (*size > INT_MAX - kLineGrowth) die("getLine: realloc");
      char *grown =
          static_cast<char *>(norvelio::heapRealloc(line, static_cast<size_t>(*size) + kLineGrowth));
      if (grown == nullptr) die("getLine: realloc");
      line = grown;
      *buffer = line;
      *size += kLineGrowth;
    }
    if (c == '\0') warn("getLine: read a NULL character");
    line[stored++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  // A failed read ends the loop as the end of the file does; only the error
  // indicator tells them apart, and a failure is never a short file.
  if (c == EOF && ferror(fp)) die("getLine: read error: %s", strerror(errno));
  line[stored] = '\0';
  return stored;
}

int stripNlGetLength(char *text) {
  int length = static_cast<int>(strlen(text));
  if (length > 0 && text[length - 1] == '\n') {
    text[length - 1] = '\0';
    return length - 1;
  }
  return length;
}

// Byte classes of the C locale, for the string utilities and the word
// getter.  The R session may have set another LC_CTYPE, under which the
// runtime's isspace/toupper could treat bytes above 0x7F as letters or
// white space; the kernel's texts are classified the same way everywhere.
#ifndef NORVELIO_KERNEL_CHARCLASS_H
#define NORVELIO_KERNEL_CHARCLASS_H

namespace norvelio {

// Space, tab, line feed, vertical tab, form feed, carriage return.
inline bool isWhite(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline unsigned char toLowerAscii(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

inline unsigned char toUpperAscii(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}

}  // namespace norvelio

#endif

/* With plainsh as ComSpec, system() and _popen() hand it COMMAND unquoted.
   Written into OUT as one Windows argument, it reaches its program exactly:
   a double quote after n backslashes (n may be 0) is written as 2n + 1
   backslashes and the quote, n backslashes at the end as 2n, every other
   byte as it is, and the whole between double quotes. OUT has room for
   2 * strlen(COMMAND) + 3 bytes. The bytes are UTF-8 or those of a
   single-byte code page; in a double-byte one (932, 936, 949, 950) a
   character's second byte can be a backslash. */
#include <stddef.h>

void QuoteCommand(char const *command, char *out) {
  size_t backslashes = 0;
  *out++ = '"';
  for (;; ++command) {
    char const c = *command;
    size_t n;
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    n = backslashes;
    if (c == '"') n = 2 * backslashes + 1;
    if (!c) n = 2 * backslashes;
    while (n--) *out++ = '\\';
    backslashes = 0;
    if (!c) break;
    *out++ = c;
  }
  *out++ = '"';
  *out = '\0';
}

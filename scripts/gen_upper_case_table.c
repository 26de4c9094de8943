// SPDX-License-Identifier: MIT
/* Prints the runs of src/persistence/upper_case_table.inc: every code point
 * above ASCII whose simple upper case differs from it, as runs of
 * {first, count, stride, delta} (the code points first, first + stride, ...
 * map to themselves + delta). Taken from glibc's C.UTF-8 locale once, so that
 * names compare alike on every platform and with every C library.
 *   cc -O2 -o gen scripts/gen_upper_case_table.c && ./gen > table */
#include <locale.h>
#include <stdio.h>
#include <wctype.h>
int main(void) {
  locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", (locale_t)0);
  if (!loc) return 1;
  /* runs of code points c with towupper(c) = c + delta, stepping by stride */
  unsigned start = 0, count = 0, stride = 0; long delta = 0; int runs = 0, pairs = 0;
  for (unsigned c = 0x80; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    unsigned u = towupper_l(c, loc);
    if (u == c) continue;
    ++pairs;
    long d = (long)u - (long)c;
    if (count > 0 && d == delta) {
      if (count == 1 && (c - start == 1 || c - start == 2)) { stride = c - start; ++count; continue; }
      if (c == start + count * stride) { ++count; continue; }
    }
    if (count) { printf("    {0x%05X, %u, %u, %ld},\n", start, count, stride ? stride : 1, delta); ++runs; }
    start = c; count = 1; stride = 0; delta = d;
  }
  if (count) { printf("    {0x%05X, %u, %u, %ld},\n", start, count, stride ? stride : 1, delta); ++runs; }
  fprintf(stderr, "%d runs, %d pairs\n", runs, pairs);
  return 0;
}

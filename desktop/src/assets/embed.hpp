// QV_EMBED_FILE: a file's bytes assembled into the binary's read-only data at build time, between
// the symbols `symbol` and `symbol`_end, so that the program never opens the file at run time.
#pragma once

// path is a string literal that the build supplies; the file is read by the assembler, and the
// build lists it among the object's dependencies so that a changed file rebuilds the object.
#define QV_EMBED_FILE(symbol, path)                                                                          \
  __asm__(".pushsection .rodata\n.balign 16\n.global " #symbol "\n" #symbol ":\n.incbin \"" path            \
          "\"\n.global " #symbol "_end\n" #symbol "_end:\n.popsection\n");                                  \
  extern "C" const unsigned char symbol[], symbol##_end[]

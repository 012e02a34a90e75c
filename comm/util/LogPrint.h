// The trace line of the library and the program.
#pragma once

// Writes "<local time>  <text>\n" to the debugger output; the text is printf-style, in
// the ANSI code page (text from the wire goes out as it came).
void __log_print__(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same line for a format and arguments in UTF-8, as the sources' own literals and
// text converted from wide strings are: passed to __log_print__ they would be read
// as code-page bytes and come out garbled.
void LogPrintUtf8(const char* format, ...) __attribute__((format(printf, 1, 2)));

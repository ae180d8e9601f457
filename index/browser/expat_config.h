/* expat's settings for the WebAssembly build, which compiles Debian's source of it: without
   namespace processing and without the DTD code, which the workbook's parts are read without
   (XmlPart takes local names itself, and refuses a document type at its start, before any
   declaration is parsed: Debian's own build with both behaves the same), so the page carries
   less; entropy from getrandom. */
#ifndef EXPAT_CONFIG_H
#define EXPAT_CONFIG_H 1

#define BYTEORDER 1234
#define HAVE_GETRANDOM 1
#define HAVE_FCNTL_H 1
#define HAVE_INTTYPES_H 1
#define HAVE_MEMORY_H 1
#define HAVE_STDINT_H 1
#define HAVE_STDLIB_H 1
#define HAVE_STRINGS_H 1
#define HAVE_STRING_H 1
#define HAVE_SYS_STAT_H 1
#define HAVE_SYS_TYPES_H 1
#define HAVE_UNISTD_H 1
#define STDC_HEADERS 1
#define XML_CONTEXT_BYTES 1024

#endif

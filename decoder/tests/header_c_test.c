/* The public header compiles as C, with its layout checks. */
#include "decoder/decoder.h"

int decoder_header_compiles_as_c(void) { return (int)sizeof(ExtractionContext); }

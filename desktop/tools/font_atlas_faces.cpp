// The font tables and the atlas record code for the generator: the program's own fonts.cpp, built
// without the record it is about to make.
#define QV_FONT_ATLAS_GENERATOR 1
#include "math/fonts.cpp"

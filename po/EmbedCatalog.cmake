# Writes a C++ source holding the bytes of a compiled message catalog, for the texts that stay
# in one language whatever the locale (the window's). Run as
#   cmake -DINPUT=ja.mo -DOUTPUT=JapaneseCatalogBytes.cpp -P EmbedCatalog.cmake
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT}.new
  "// Generated from ${INPUT} by po/EmbedCatalog.cmake: do not edit.\n"
  "#include <cstddef>\n\n"
  "extern const unsigned char JapaneseCatalogBytes[];\n"
  "extern const std::size_t JapaneseCatalogSize;\n\n"
  "const unsigned char JapaneseCatalogBytes[] = {\n    ${bytes}\n};\n"
  "const std::size_t JapaneseCatalogSize = ${size};\n")
file(RENAME ${OUTPUT}.new ${OUTPUT})

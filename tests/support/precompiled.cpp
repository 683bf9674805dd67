// The translation unit the tests' precompiled header is built from (see tests/CMakeLists.txt).

// Placeholder translation unit until the first sources land.
namespace orvik_common_placeholder { int unused = 0; }

namespace orvik_core_placeholder { int unused = 0; }

namespace orvik_controls_placeholder { int unused = 0; }

namespace orvik_commonui_placeholder { int unused = 0; }

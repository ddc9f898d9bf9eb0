namespace orvik_ui_placeholder { int unused = 0; }

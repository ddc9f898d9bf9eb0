namespace varrow_placeholder { int unused = 0; }

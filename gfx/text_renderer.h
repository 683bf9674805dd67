// Overlay text: one glyph texture per character of the font, drawn as quads.
#pragma once

namespace quarn {

// Loads the glyphs and sets up the text program; needs the context and textShader.
void initTextRenderer();

}  // namespace quarn

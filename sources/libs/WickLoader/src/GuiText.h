#pragma once
// GUI texts that begin with "$" are localisation keys: the text after the "$" is looked up in the
// current text table by the widget that shows it (labels and text areas), again whenever the
// locale changes. Other texts are shown as they are.
#include "core/KivString.h"

// Whether the text is a "$" key.
bool IsGuiTextKey(const kiv::String& text);
// For a "$" key: true with the localized text when the current text table holds the key (the
// empty key when the text is "$" alone). False for other texts, for a key the table lacks and
// while no localization manager exists. The key is interned straight from the text's bytes, so
// keys of any length are looked up.
bool LookUpGuiTextKey(const kiv::String& text, kiv::String& localized);

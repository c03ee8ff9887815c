// A new card to start from: every key, explained, holding the show's own texts.
#pragma once

#include <string>

namespace love::card {

// The card's UTF-8 text; read back, it gives the show's own texts and nothing else.
std::string newCardText();

}  // namespace love::card

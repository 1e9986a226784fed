#pragma once
// XML documents read through the stream registry.
#include <memory>

#include <pugixml.hpp>

#include "core/KivString.h"

// Opens the named stream and parses its bytes as XML. The document is empty (no children) when
// the stream does not open or its text does not parse.
std::shared_ptr<pugi::xml_document> LoadXmlDocument(const kiv::String& name);

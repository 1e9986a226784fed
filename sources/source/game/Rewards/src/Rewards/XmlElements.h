#pragma once
// The element children of an XML list as the rewards database is read: from the first child with the
// given name on, every later element whatever its name.
#include <pugixml.hpp>

template <class Visit>
void ForEachElementFrom(const pugi::xml_node& list, const char* first, Visit&& visit) {
  for (pugi::xml_node child = list.child(first); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element) visit(child);
  }
}

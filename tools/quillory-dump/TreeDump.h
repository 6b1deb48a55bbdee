#pragma once

#include <string>

class IOpenRowset;

// Writes the schema tree of the open database as the tree shows it with every table expanded: one
// item a line, indented two spaces a level, the root (fileName) first; after each item that carries
// a node, its property rows one level deeper as "- Label: Value". Every line ends with a newline.
// session: the address of the connection's session member; not owned. out: the text is appended.
void DumpTree(const std::u16string& fileName, IOpenRowset** session, std::string& out);

#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

class IOpenRowset;

// Writes the schema tree of the open database as the tree shows it with every table expanded: one
// item a line, indented two spaces a level, the root (fileName) first; after each item that carries
// a node, its property rows one level deeper as "- Label: Value". Every line ends with a newline.
// session: the address of the connection's session member; not owned. The text goes to write a
// table at a time, the root's line with the first; a false from write ends the tree there.
void DumpTree(const std::u16string& fileName, IOpenRowset** session, const std::function<bool(std::string_view)>& write);
// DumpTree with the text appended to out.
void DumpTree(const std::u16string& fileName, IOpenRowset** session, std::string& out);

// quillory-dump FILE: opens the file as the Open command does and writes its tree (DumpTree) to out.
// A file or session that does not open gives the Open command's message on err, nothing on out, and
// returns 1; so does an output that could not be written. Otherwise returns 0. An empty password
// means none.
int RunTreeMode(const std::string& file, const std::u16string& password, bool encrypted, std::ostream& out,
                std::ostream& err);

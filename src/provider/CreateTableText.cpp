#include "provider/CreateTableText.h"

#include "provider/SqlTokenizer.h"

namespace {

using Token = SqlTokenizer::Token;
using Kind = SqlTokenizer::Kind;

bool IsSymbol(const Token& token, char c)
{
    return token.kind == Kind::Symbol && token.text.size() == 1 && token.text[0] == c;
}

bool IsKeyword(const Token& token, std::string_view keyword)
{
    return SqlTokenizer::IsKeyword(token, keyword);
}

// The words that open a table constraint. They are reserved, so a bare column name is never one of
// them (a quoted one is a Quoted token).
bool OpensTableConstraint(const Token& token)
{
    return IsKeyword(token, "CONSTRAINT") || IsKeyword(token, "PRIMARY") || IsKeyword(token, "UNIQUE") ||
        IsKeyword(token, "CHECK") || IsKeyword(token, "FOREIGN");
}

bool CanBeName(const Token& token)
{
    return token.kind == Kind::Word || token.kind == Kind::Quoted || token.kind == Kind::String;
}

// Reads one column definition or table constraint (the tokens between two top-level commas, at
// their own nesting depth 0) and records its primary key and foreign-key names.
void ReadItem(const std::vector<Token>& item, CreateTableText& result)
{
    if (item.empty())
        return;
    const bool tableConstraint = OpensTableConstraint(item.front());
    // A column definition starts with the column's name, which may be any word.
    std::size_t i = tableConstraint ? 0 : 1;
    std::optional<std::string> pendingName;
    int depth = 0;
    for (; i < item.size(); ++i) {
        const Token& token = item[i];
        if (IsSymbol(token, '(')) {
            ++depth;
            continue;
        }
        if (IsSymbol(token, ')')) {
            --depth;
            continue;
        }
        if (depth != 0)
            continue;
        if (IsKeyword(token, "CONSTRAINT")) {
            pendingName.reset();
            if (i + 1 < item.size() && CanBeName(item[i + 1])) {
                pendingName = item[i + 1].value;
                ++i;
            }
            continue;
        }
        if (IsKeyword(token, "PRIMARY")) {
            if (pendingName && !result.primaryKeyName)
                result.primaryKeyName = pendingName;
        } else if ((!tableConstraint && IsKeyword(token, "REFERENCES")) ||
                   (tableConstraint && IsKeyword(token, "FOREIGN"))) {
            result.foreignKeyNames.push_back(pendingName);
        }
        // A CONSTRAINT name belongs to the constraint right after it, whatever that one is.
        pendingName.reset();
    }
}

} // namespace

CreateTableText ParseCreateTable(std::string_view sql)
{
    CreateTableText result;
    SqlTokenizer tokenizer(sql);
    Token token = tokenizer.Next();
    if (!IsKeyword(token, "CREATE"))
        return result;
    // CREATE [TEMP|TEMPORARY|VIRTUAL] TABLE [IF NOT EXISTS] [schema.]name ( ... ) [options]
    for (token = tokenizer.Next(); token.kind != Kind::End; token = tokenizer.Next()) {
        if (IsKeyword(token, "VIRTUAL")) {
            // The module's arguments are not column definitions; only its name is read.
            while (token.kind != Kind::End && !IsKeyword(token, "USING"))
                token = tokenizer.Next();
            token = tokenizer.Next();
            if (CanBeName(token))
                result.module = token.value;
            return result;
        }
        if (IsKeyword(token, "AS"))
            return result; // CREATE TABLE ... AS SELECT: no constraints
        if (IsSymbol(token, '('))
            break;
    }
    if (token.kind == Kind::End)
        return result;

    std::vector<Token> item;
    int depth = 0;
    for (token = tokenizer.Next(); token.kind != Kind::End; token = tokenizer.Next()) {
        if (depth == 0 && (IsSymbol(token, ',') || IsSymbol(token, ')'))) {
            ReadItem(item, result);
            item.clear();
            if (IsSymbol(token, ')'))
                break;
            continue;
        }
        if (IsSymbol(token, '('))
            ++depth;
        else if (IsSymbol(token, ')'))
            --depth;
        item.push_back(std::move(token));
    }
    return result;
}

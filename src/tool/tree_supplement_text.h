// The pieces of a supplement line, written and read alike (tree_supplement.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tool/tree_supplement.h"

namespace vorpa::tool::supplement {

std::string Escape(std::string_view bytes);
// Empty when `text` holds a backslash not followed by three octal digits of
// a byte, or a byte that Escape would have escaped.
std::optional<std::string> Unescape(std::string_view text);

std::string FormatTime(const NodeTime& time);
std::optional<NodeTime> ParseTime(std::string_view text);

std::string_view TypeName(NodeType type);
std::optional<NodeType> ParseTypeName(std::string_view text);

// A relative path of named parts: none empty, "." or "..", no NUL.
bool IsRelativePath(std::string_view path);

}  // namespace vorpa::tool::supplement

// The game's shipped tables (textfile/ of the repository) behind one Tables, read the way the
// game's text store hands them out.
#pragma once

#include <string>

#include "savedata/Tables.h"

Tables& shippedTables();
// The normalised text of one shipped table file.
std::string shippedText(const std::string& fileName);

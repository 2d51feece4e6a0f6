// The key-economy checker lives with content_lint; the tests here check it and the shipped table.
#include "../../tools/content_lint/KeyEconomy.cpp"

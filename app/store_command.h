// `brawlpitch store dump | get KEY | set KEY VALUE [--data-dir DIR]`: the stored keys read and
// written from the command line, for players' backups, support and tests.
//
//   dump   every key the store holds, as one JSON object sorted by key: whole numbers as numbers,
//          texts as strings, the odd float as a number (or null for NaN); keys outside the key
//          table are included too, since a backup must lose nothing. No store yet: {}.
//   get    one value as plain text: a key of the key table that was never written prints what
//          the game reads for it (0 or an empty line); a key neither in the table nor stored is
//          refused.
//   set    writes one key of the key table with the table's type; an integer key takes a whole
//          number from -2147483648 to 2147483647. On disk when the command returns.
// Exit codes: 0 done; 2 a bad command line, an unknown key or a value of the wrong kind (nothing
// is changed); 1 the folder is busy (the game runs on it) or the store cannot be opened or written.
#pragma once
#include <iosfwd>

namespace bp {

// argv[1] is "store".
int runStoreCommand(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace bp

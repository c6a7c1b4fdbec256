// The tables of the game server, created when missing. The same shape on SQLite and PostgreSQL.
#pragma once

#include "server/db.h"

namespace bp::server {

void createSchema(Db& db);

}  // namespace bp::server

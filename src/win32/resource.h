#pragma once

// Resource ids of the program's picture files, shared by the resource script and the code.
#define VSM_IDI_VELMORA 1
#define VSM_IDB_EMBLEM 2

#include "tools/Feed.h"

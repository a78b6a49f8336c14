// The store works on the gauge's setting; outside the gauge the tests own it.
#include "decision_height_store.h"

i32 decision_height = 0;

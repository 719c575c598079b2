/*
 * Supplies the double history's member code, which the header declares extern.
 */
#include "viewport/ViewportHistory.h"

template class CBasicViewportHistory<double>;

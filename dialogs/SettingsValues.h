// The values the Settings dialog edits, apart from its controls: the
// Settings command fills them from the settings record and takes them back
// from here, so that its logic runs the same on a plain record as on the
// dialog itself.
#pragma once

#include <string>

struct CSettingsValues {
    int m_nZoomRate = 0;
    int m_nType = -1;  // index of the checked kind button, -1 for none
    double m_dBound = 0.0;
    double m_dSize = 0.0;
    double m_dX = 0.0;
    double m_dY = 0.0;
    std::string m_strConstant;
    std::string m_strColor;
    std::string m_strFunction;
};

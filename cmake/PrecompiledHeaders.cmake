# Precompiled headers. Most of a translation unit's time went to parsing the same headers again:
# the standard library, Qt and GoogleTest. Each family of targets precompiles them once, in one
# target, and the others of the family reuse it (GCC uses a precompiled header only when the flags
# match; where they do not, it reads the headers as text, never wrongly).

set(ZEP_PCH_STANDARD
    <algorithm> <array> <atomic> <chrono> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
    <filesystem> <functional> <map> <memory> <mutex> <optional> <span> <string> <string_view>
    <thread> <vector>)
set(ZEP_PCH_QT
    <QAbstractButton> <QComboBox> <QDir> <QFileInfo> <QFrame> <QGridLayout> <QHBoxLayout> <QLabel>
    <QLineEdit> <QMessageBox> <QObject> <QPainter> <QPushButton> <QSpinBox> <QString> <QTimer>
    <QVBoxLayout> <QWidget>)
set(ZEP_PCH_TEST <gmock/gmock.h> <gtest/gtest.h>)

# zep_precompile(TARGET [QT] [TEST]): TARGET precompiles the standard headers, and Qt's widgets or
# GoogleTest with them.
function(zep_precompile target)
    cmake_parse_arguments(ARG "QT;TEST" "" "" ${ARGN})
    set(headers ${ZEP_PCH_STANDARD})
    if(ARG_QT)
        list(APPEND headers ${ZEP_PCH_QT})
    endif()
    if(ARG_TEST)
        list(APPEND headers ${ZEP_PCH_TEST})
        if(ARG_QT)
            list(APPEND headers <QTest>)
        endif()
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# zep_reuse_precompiled(TARGET FROM): TARGET uses FROM's precompiled headers.
function(zep_reuse_precompiled target from)
    target_precompile_headers(${target} REUSE_FROM ${from})
endfunction()

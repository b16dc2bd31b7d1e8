#ifndef TESTS_SETTINGS_BASEDEFINITIONDEFAULTS_H
#define TESTS_SETTINGS_BASEDEFINITIONDEFAULTS_H

// The base definition's defaults have one reader, shared by all engine tests.
#include "tests/BaseDefinition.h"

#endif // TESTS_SETTINGS_BASEDEFINITIONDEFAULTS_H

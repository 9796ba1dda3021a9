@echo off
rem Runs every test program of this folder and writes test-report.xml
rem (JUnit XML) beside this file. Names of test programs (see
rem tests\programs.txt) run only those: run-tests.cmd win_test dbp_test
setlocal
rem The tests read the repository's files from this folder.
set "PROJECT_TEST_ROOT=%~dp0."
"%~dp0tests\RunTests.exe" --report "%~dp0test-report.xml" %*
exit /b %ERRORLEVEL%

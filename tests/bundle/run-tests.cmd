@echo off
rem plainsh's tests on this Windows, from this bundle alone:
rem   run-tests.cmd [RESULTS] [/only PART,...] [/require PART,...] [/limit SECONDS]
rem The runner of this machine's own kind: arm64 on ARM64 Windows, where
rem x86 programs need not run, and x86 elsewhere.
setlocal
set "runner=%~dp0runner\x86\plainsh-test-runner.exe"
if /i "%PROCESSOR_ARCHITECTURE%"=="ARM64" set "runner=%~dp0runner\arm64\plainsh-test-runner.exe"
if /i "%PROCESSOR_ARCHITEW6432%"=="ARM64" set "runner=%~dp0runner\arm64\plainsh-test-runner.exe"
"%runner%" %*
exit /b %errorlevel%

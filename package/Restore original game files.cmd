@echo off
rem Puts the game's original files back from the Backup folder of the game
rem folder that holds this file, shows what was done, and waits for a key.
cd /d "%~dp0"
"%~dp0morvessan-widescreen-cli.exe" --restore
echo.
pause

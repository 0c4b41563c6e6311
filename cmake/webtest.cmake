# The browser build played in headless Chromium, where Emscripten, Chromium and Python's
# WebSocket client are installed (.ci/run installs them; scripts/setup.sh says how).
find_program(BREK_EMCC emcc)
find_program(BREK_CHROMIUM NAMES chromium chromium-browser)
execute_process(COMMAND /usr/bin/python3 -c "import websocket"
  RESULT_VARIABLE BREK_NO_WEBSOCKET OUTPUT_QUIET ERROR_QUIET)
if(BREK_EMCC AND BREK_CHROMIUM AND BREK_NO_WEBSOCKET EQUAL 0)
  add_test(NAME Web.Build
    COMMAND ${CMAKE_COMMAND} -E env BREK_WEB_BUILD_DIR=${CMAKE_BINARY_DIR}/web-cmake
      ${CMAKE_SOURCE_DIR}/scripts/build-web ${CMAKE_BINARY_DIR}/web)
  set_tests_properties(Web.Build PROPERTIES FIXTURES_SETUP web TIMEOUT 900)
  add_test(NAME Web.PlaysSavesAndEditsInChromium
    COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/web/play_in_browser.py
      ${CMAKE_BINARY_DIR}/web ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/web-shots)
  set_tests_properties(Web.PlaysSavesAndEditsInChromium PROPERTIES FIXTURES_REQUIRED web TIMEOUT 300)
endif()

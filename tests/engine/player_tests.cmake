# The preview player's tests; media is made by the ffmpeg tool at the start.
qv_add_test(player_parts_tests SOURCES player_parts_test.cpp LIBS qv_player LABELS "engine;sanitize")
qv_add_test(player_tests SOURCES player_test.cpp LIBS qv_player LABELS "engine;sanitize")

# The preview player's tests; media is made by the ffmpeg tool as needed.
qv_add_test(player_parts_tests SOURCES player_parts_test.cpp LIBS qv_player LABELS "engine;sanitize")
qv_add_test(player_tests SOURCES player_test.cpp LIBS qv_player qv_engine_test_support LABELS "engine;sanitize")
qv_add_test(stream_choice_tests SOURCES stream_choice_test.cpp LIBS qv_player qv_engine_test_support
  LABELS "engine;sanitize")
qv_add_test(player_seek_tests SOURCES player_seek_test.cpp LIBS qv_player qv_engine_test_support
  LABELS "engine;sanitize")

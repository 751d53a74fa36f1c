! Generator of the expected records in tests/util/fortran_format_test.cc
! (FormatRecords cases). Run:
!   gfortran -o records fortran_format_records.f90 && ./records | sed 's/$/|/'
! A line "#" separates the cases; "|" marks where each record ends.
program fortran_format_records
  implicit none
  write(*,'(1X,A8,2X,6F10.3)') 'name', 1.5d0, -2.25d0, 3d0
  write(*,'(A)') '#'
  write(*,'(2I3)') 1, 2, 3, 4, 5
  write(*,'(A)') '#'
  write(*,'(1X,I2,2(I3,"|"))') 1, 2, 3, 4, 5, 6, 7
  write(*,'(A)') '#'
  write(*,'(I2,(I3,"|"))') 1, 2, 3, 4
  write(*,'(A)') '#'
  write(*,'(" head",/,(2X,3I3))') 1, 2, 3, 4, 5, 6, 7
  write(*,'(A)') '#'
  write(*,'(I2," lit",I3," end")') 1
  write(*,'(A)') '#'
  write(*,'(I2," lit",I3," end")') 1, 2
  write(*,'(A)') '#'
  write(*,'(//)')
  write(*,'(A)') '#'
  write(*,'(/,A)') 'after'
  write(*,'(A)') '#'
  write(*,'(A,/)') 'before'
  write(*,'(A)') '#'
  write(*,'(A,3/,A)') 'a', 'b'
  write(*,'(A)') '#'
  write(*,'(A,5X)') 'ab'
  write(*,'(A)') '#'
  write(*,'(A,5X,A)') 'ab', 'cd'
  write(*,'(A,T10,A,T3,A)') 'abcdef', 'x', 'Y'
  write(*,'(A)') '#'
  write(*,'(T4,I4,T16,I4,T25,2E12.4)') 7, 12, 0.5d0, -1.25d3
  write(*,'(A)') '#'
  write(*,'("After ",I4,1X,"lags = ",E12.4)') 3, 0.0123d0
  write(*,'(A)') '#'
  write(*,'(''it''''s'',1X,"say ""hi""")')
  write(*,'(A)') '#'
  write(*,'(3(1X,F6.2),/,2(I4))') 1d0, 2d0, 3d0, 4, 5
  write(*,'(A)') '#'
  write(*,'(2(A4,2(I2)))') 'ab', 1, 2, 'cd', 3, 4
  write(*,'(A)') '#'
  write(*,'(I5)')
  write(*,'(A)') '#'
  write(*,'(1X,"only text")')
  write(*,'(A)') '#'
  write(*,'(4A12)') 'one', 'two', 'three', 'four', 'five'
  write(*,'(A)') '#'
  write(*,'(i3,f6.2,e10.2,g10.3,a4)') 1, 2.5d0, 3.5d0, 4.5d0, 'xy'
  write(*,'(A)') '#'
  write(*,'(G10.3,G10.3)') 7, 'abc'
  write(*,'(A)') '#'
  write(*,'(I3,/,I3)') 1
  write(*,'(A)') '#'
  write(*,'(I3,5X,"x",I3)') 1
  write(*,'(A)') '#'
  write(*,'(2(I3,"|"),/)') 1, 2, 3
  write(*,'(A)') '#'
  write(*,'(I3,T2,"ab")') 1
  write(*,'(A)') '#'
  write(*,'(T3,"ab",T1,"c")')
  write(*,'(A)') '#'
  write(*,'(2X,A1,T1)') 'q'
  write(*,'(A)') '#'
  write(*,'(2(2(I2),"+"))') 1, 2, 3
  write(*,'(A)') '#'
  write(*,'(I1,2(I2,3(I3)),I4)') 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13
end program fortran_format_records
